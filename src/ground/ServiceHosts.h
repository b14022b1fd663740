#pragma once
// The auction service's host names, one per role. The item-page, edit and
// bid hosts come in groups 1..4.
#include <cstddef>
#include <string>

namespace bw {

enum class THostRole { User, ItemPage, Edit, Bid, Search, Rating, Login, Front, Mobile };
inline constexpr std::size_t kHostRoleCount = 9;

// Host name of a role. Group N of a grouped role is the group-1 name with N
// written after its first label; other roles (and groups outside 2..4) give
// the group-1 name.
std::string HostName(THostRole role, int group = 1);
bool IsGroupedRole(THostRole role);

}  // namespace bw
