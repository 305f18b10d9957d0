#include "desktop/xdg/InstanceService.h"

#include <utility>

InstanceService::InstanceService(Handler handler) : m_handler(std::move(handler)) {}

void InstanceService::Activate() {
    m_handler(InstanceChannel::Command::Activate);
}

void InstanceService::Shot() {
    m_handler(InstanceChannel::Command::Shot);
}

void InstanceService::Toggle() {
    m_handler(InstanceChannel::Command::Toggle);
}
