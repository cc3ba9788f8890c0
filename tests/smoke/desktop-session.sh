# Sourced by the scripts that drive the real desktop program under Xvfb: a work folder, a display
# of their own and the program on a project, all taken down on exit. The sourcing script defines
# fail() and sets kelvorate= before calling start_kelvorate.
work="$(mktemp -d)"
xvfb_pid="" app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A display of our own: Xvfb picks a free number and writes it to the pipe.
start_display() {
  exec 3<> <(:)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  read -r -t 10 display <&3 || fail "Xvfb did not start"
  export DISPLAY=":$display"
}

# Opens PROJECT in the desktop program, with a fresh settings folder so that the user's recent
# files stay untouched, and waits up to SECONDS for its main window (in $window).
start_kelvorate() {
  local project="$1" seconds="$2"
  XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb "$kelvorate" "$project" \
    >"$work/app.log" 2>&1 &
  app_pid=$!
  window=$(timeout "$seconds" xdotool search --sync --onlyvisible --name "$(basename "$project")" |
    head -n1)
  [ -n "$window" ] || fail "the main window did not appear"
}
