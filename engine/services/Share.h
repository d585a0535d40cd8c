#pragma once
// Sharing a picture or a text with other apps. Filled in with the community-links work.
namespace engine::services {

class ShareService {
 public:
  virtual ~ShareService() = default;
};

}  // namespace engine::services
