#pragma once
// Local reminder notifications: channels and a schedule. Filled in with the notification work.
namespace engine::services {

class NotificationService {
 public:
  virtual ~NotificationService() = default;
};

}  // namespace engine::services
