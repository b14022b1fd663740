#pragma once
// The eight lists by index, as list files (log<i>.csv), list views
// (ListView<i+1>) and the readers' modes number them.
namespace bw::ListIndex {

inline constexpr int Watch = 0;         // ListView1
inline constexpr int Bidding = 1;       // ListView2
inline constexpr int Selling = 2;       // ListView3
inline constexpr int Won = 3;           // ListView4
inline constexpr int Closed = 4;        // ListView5
inline constexpr int Search = 5;        // ListView6
inline constexpr int Reservations = 6;  // ListView7
inline constexpr int ClosedWatch = 7;   // ListView8
inline constexpr int Count = 8;

}  // namespace bw::ListIndex
