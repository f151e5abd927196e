#pragma once

namespace stelvane {

// Whether the app starts at login, as the platform's login-item facility reports it.
enum class LoginItemState { notRegistered, enabled, requiresApproval, notFound, unknown };

} // namespace stelvane
