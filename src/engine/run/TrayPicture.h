#pragma once

namespace bw {

// The tray icon's pictures: the program icon, and the two of the blink.
enum class TTrayPicture { ICON1, ICON3, ICON4 };

}  // namespace bw
