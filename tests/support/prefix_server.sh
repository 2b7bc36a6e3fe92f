# Sourced by the tests of scripts/wine-run's servers.
# server_of_prefix PREFIX: the pid of the wineserver that serves PREFIX, if
# one does. A server works in a folder named after its prefix's device and
# inode.
server_of_prefix() {
  local folder pid
  folder="server-$(stat -c %D "$1")-$(printf %x "$(stat -c %i "$1")")"
  for pid in $(pgrep -x wineserver32) $(pgrep -x wineserver64); do
    case "$(readlink "/proc/$pid/cwd" 2>/dev/null)" in */"$folder") echo "$pid" ;; esac
  done
}
