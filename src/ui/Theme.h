#pragma once

#include <QString>

// The window's palette. Every colour the interface paints comes from here, as
// the hexadecimal text it is written in. An eight-digit colour carries its
// opacity in the LAST two digits; pass it through qss_color() before it goes
// into a style sheet, since Qt would read those digits as the opacity FIRST.
namespace sorvane::theme {

// --- surfaces ---------------------------------------------------------------
inline constexpr char kBlack[] = "#000000";             // text on the accent, terminal surface
inline constexpr char kWindowBackground[] = "#050505";
inline constexpr char kLogSurface[] = "#080808";
inline constexpr char kPanel[] = "#0a0a0a";             // sidebar, toast, inputs and lists
inline constexpr char kPageBackground[] = "#0d0d0d";
inline constexpr char kCardSurface[] = "#0f0f0f";
inline constexpr char kRowSurface[] = "#111111";
inline constexpr char kCardHover[] = "#141414";
inline constexpr char kButtonHover[] = "#151515";
inline constexpr char kStatusDoneSurface[] = "#051a10";
inline constexpr char kStatusLargeFilesSurface[] = "#1a1505";

// --- lines and neutral text ---------------------------------------------------
inline constexpr char kLine[] = "#1a1a1a";              // separators, troughs, quiet borders
inline constexpr char kBarBorder[] = "#2a2a2a";
inline constexpr char kGrey222[] = "#222222";
inline constexpr char kGrey333[] = "#333333";
inline constexpr char kGrey444[] = "#444444";
inline constexpr char kGrey555[] = "#555555";
inline constexpr char kGrey666[] = "#666666";
inline constexpr char kGrey777[] = "#777777";
inline constexpr char kGrey888[] = "#888888";
inline constexpr char kGreyAaa[] = "#aaaaaa";
inline constexpr char kGreyCcc[] = "#cccccc";
inline constexpr char kWhite[] = "#ffffff";

// --- accent and status --------------------------------------------------------
inline constexpr char kAccent[] = "#00ff88";
inline constexpr char kAccentHover[] = "#00ff99";
inline constexpr char kAccentHoverEnd[] = "#00dd77";    // also where "pressed" starts
inline constexpr char kAccentEnd[] = "#00cc6a";
inline constexpr char kAccentPressedEnd[] = "#00bb55";
inline constexpr char kBarChunkEnd[] = "#00aa55";
inline constexpr char kSecondAccent[] = "#00f5d4";      // also: plenty of free space
inline constexpr char kSizeSmall[] = "#34d399";
inline constexpr char kSizeMedium[] = "#60a5fa";
inline constexpr char kAmber[] = "#fbbf24";             // also: free space getting low
inline constexpr char kRed[] = "#ef4444";               // also: free space critical
inline constexpr char kWarning[] = "#ffaa00";
inline constexpr char kDanger[] = "#ff4444";
inline constexpr char kDangerHover[] = "#ff6666";

// --- eight-digit forms (opacity last) -----------------------------------------
inline constexpr char kAccent10[] = "#00ff8810";
inline constexpr char kAccent15[] = "#00ff8815";
inline constexpr char kAccent20[] = "#00ff8820";
inline constexpr char kAccent30[] = "#00ff8830";
inline constexpr char kAccent40[] = "#00ff8840";
inline constexpr char kAccent60[] = "#00ff8860";
inline constexpr char kSecondAccent20[] = "#00f5d420";
inline constexpr char kSizeMedium20[] = "#60a5fa20";
inline constexpr char kWarning10[] = "#ffaa0010";
inline constexpr char kWarning40[] = "#ffaa0040";
inline constexpr char kWarning60[] = "#ffaa0060";

// --- translucent fills ----------------------------------------------------------
inline constexpr char kSecondaryHoverFill[] = "rgba(0, 255, 136, 0.15)";
inline constexpr char kGhostHoverFill[] = "rgba(0, 255, 136, 0.1)";
inline constexpr char kDangerHoverFill[] = "rgba(255, 68, 68, 0.15)";
inline constexpr char kSelectAllHoverFill[] = "rgba(0, 245, 212, 0.1)";
inline constexpr char kDeselectAllHoverFill[] = "rgba(255, 255, 255, 0.05)";
inline constexpr char kTransparent[] = "transparent";

// --- type faces -----------------------------------------------------------------
inline constexpr char kUiFontFamily[] = "\"Microsoft YaHei\", \"Segoe UI\", sans-serif";
inline constexpr char kMonoFontFamily[] = "Consolas, \"Courier New\", monospace";
inline constexpr char kLargeFilesFontFamily[] = "Consolas, monospace";

// The colour as a style sheet reads it: "#RRGGBBAA" becomes
// "rgba(R, G, B, AA)" in decimal, keeping the opacity-last meaning; every
// other text (six-digit colours, names, rgba(...) fills) passes unchanged.
QString qss_color(const QString& color);

// A left-to-right linear gradient between two palette colours.
QString horizontal_gradient(const QString& start, const QString& end);

// The sheet set on the main window; it reaches every widget inside it.
QString global_style_sheet();

}  // namespace sorvane::theme
