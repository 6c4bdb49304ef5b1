# Shared by the install checks: the icons the menu shows, and the window
# that belongs to the menu entry.
# shellcheck shell=bash
# The scripts define fail MESSAGE, which the helpers here call.

# The sizes of the hicolor icon theme the icon is drawn at; the window
# carries the same.
ICON_SIZES=(16 22 24 32 48 64 128 256)

# check_icons SHARE: the PNG icon at each size under SHARE/icons/hicolor,
# of that size and drawn (not a blank picture).
check_icons() {
  local size png got drawn
  for size in "${ICON_SIZES[@]}"; do
    png="$1/icons/hicolor/${size}x${size}/apps/zodiac.png"
    [ -f "$png" ] || fail "no icon ${size}x${size}: $png"
    got="$(identify -format '%m %wx%h' "$png")"
    [ "$got" = "PNG ${size}x${size}" ] || fail "$png is $got"
    # The share of the picture covered: the icon fills most of its square.
    drawn="$(convert "$png" -alpha extract -format '%[fx:mean > 0.5]' info:)"
    [ "$drawn" = 1 ] || fail "$png is mostly transparent"
  done
}

# check_window_entry ENTRY: the window wid (see await_window) belongs to the
# menu entry ENTRY, as an X11 desktop matches them: its WM_CLASS class is
# the entry's StartupWMClass. And it carries the icon at every size.
check_window_entry() {
  local named class icons want size
  named="$(sed -n 's/^StartupWMClass=//p' "$1")"
  [ -n "$named" ] || fail "$1 names no StartupWMClass"
  class="$(ask "the window's class" xprop -id "$wid" -notype WM_CLASS)"
  echo "window: $class; entry: StartupWMClass=$named"
  [ "$(sed -n 's/^WM_CLASS = ".*", "\(.*\)"$/\1/p' <<<"$class")" = "$named" ] \
    || fail "the window's class is not the entry's StartupWMClass $named"
  # xprop draws each picture of the property under a line "Icon (W x H):".
  icons="$(ask "the window's icon" xprop -len 100000000 -id "$wid" _NET_WM_ICON | sed -n 's/.*Icon (\([0-9]*\) x \([0-9]*\)).*/\1x\2/p' | sort -n | xargs)"
  want=""
  for size in "${ICON_SIZES[@]}"; do want+="${want:+ }${size}x${size}"; done
  echo "window icon: ${icons:-none}"
  [ "$icons" = "$want" ] || fail "the window's icon (_NET_WM_ICON) is '${icons:-none}', not '$want'"
}
