#pragma once
// Store pages and the review prompt. Filled in with the community-links work.
namespace engine::services {

class StoreService {
 public:
  virtual ~StoreService() = default;
};

}  // namespace engine::services
