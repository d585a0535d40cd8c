#pragma once
// Whether the player agreed to personalised ads, and the form that asks. Filled in with the consent work.
namespace engine::services {

class ConsentService {
 public:
  virtual ~ConsentService() = default;
};

}  // namespace engine::services
