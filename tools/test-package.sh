#!/usr/bin/env bash
# Installs the built package on a fresh Debian 12 root and removes it again:
#   - debootstrap (minbase) into a temporary folder, with the Debian mirror apt is configured for;
#   - `apt install ./quillora_*.deb` there must bring in everything the program needs;
#   - `quillora --version` prints the project's version; the man pages are found by man;
#   - the program starts on a virtual display (Xvfb here, its socket shared with the root) and a
#     double-click on the first entry of the first effect list inserts that effect: the preview
#     file browse.htm then holds the bytes of a file of /usr/lib/quillora/dat/;
#   - `apt purge quillora` leaves none of the package's files and no path named quillora.
# Root only, and slow (a debootstrap and Qt WebEngine's dependencies: 10 minutes or more), so it
# is not part of `tools/setup.sh test`. The temporary root is unmounted and removed at the end.
#   bash tools/test-package.sh [quillora_<version>_<arch>.deb, default build-pkg/quillora_*.deb]
set -euo pipefail
cd "$(dirname "$0")/.."

if ((EUID != 0)); then
  echo "test-package: skipped: needs root (debootstrap, chroot, mount)" >&2
  exit 77
fi
deb=${1:-$(ls build-pkg/quillora_*.deb 2>/dev/null | tail -n 1 || true)}
if [[ -z "$deb" || ! -f "$deb" ]]; then
  echo "test-package: no package: build it with 'bash tools/package.sh' or name it" >&2
  exit 2
fi
deb=$(realpath "$deb")
version=$(dpkg-deb -f "$deb" Version)

TOOLS=(debootstrap xvfb xdotool python3)
missing=()
for p in "${TOOLS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The mirrors apt uses here for bookworm and bookworm-security (one-line or deb822 sources).
mirror_for() {
  local suite=$1
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [[ -f "$f" ]] || continue
    cat "$f"
    echo
  done | awk -v suite="$suite" '
      /^deb[ \t]/ { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { if ($(i + 1) == suite) { print $i; exit } break } }
      /^URIs:/ { uri = $2 }
      /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == suite && uri != "") { print uri; exit } }
      /^$/ { uri = "" }'
}
mirror=$(mirror_for bookworm)
security=$(mirror_for bookworm-security)
if [[ -z "$mirror" ]]; then
  echo "test-package: no Debian bookworm mirror in /etc/apt/sources.list*" >&2
  exit 2
fi

work=$(mktemp -d /tmp/quillora-package-test.XXXXXX)
root=$work/root
mounted=()
xvfb=
program=
cleanup() {
  set +e
  [[ -n "$program" ]] && kill "$program" 2>/dev/null
  # Whatever still runs inside the root (started by this script) ends before the unmounting.
  for p in /proc/[0-9]*; do
    [[ "$(readlink "$p/root" 2>/dev/null)" == "$root" ]] && kill -KILL "${p#/proc/}" 2>/dev/null
  done
  sleep 1
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" || umount -l "${mounted[i]}"
  done
  [[ -n "$xvfb" ]] && kill "$xvfb" 2>/dev/null
  if grep -q " $work/" /proc/mounts; then
    echo "test-package: something is still mounted under $work: left in place" >&2
  else
    rm -rf --one-file-system "$work"
  fi
}
trap cleanup EXIT

mount_in_root() { # mount_in_root <target below the root> <mount arguments...>
  local target=$root$1
  shift
  mkdir -p "$target"
  mount "$@" "$target"
  mounted+=("$target")
}
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
  DEBIAN_FRONTEND=noninteractive "$@"; }
fail() {
  echo "test-package: FAILED: $*" >&2
  exit 1
}

echo "== debootstrap bookworm (minbase) from $mirror"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
  { tail -n 20 "$work/debootstrap.log"; fail "debootstrap"; }
{
  echo "deb $mirror bookworm main"
  echo "deb $mirror bookworm-updates main"
  [[ -n "$security" ]] && echo "deb $security bookworm-security main"
} >"$root/etc/apt/sources.list"
mount_in_root /proc -t proc proc
mount_in_root /sys -t sysfs sysfs
mount_in_root /dev --bind /dev
mount_in_root /dev/pts -t devpts devpts
mount_in_root /dev/shm -t tmpfs tmpfs
in_root apt-get update -qq

echo "== apt install ./$(basename "$deb")"
cp "$deb" "$root/tmp/"
before=$(in_root dpkg-query -W -f='${Package}\n' | wc -l)
in_root apt install -y "./tmp/$(basename "$deb")" >"$work/install.log" 2>&1 ||
  { tail -n 30 "$work/install.log"; fail "apt install"; }
after=$(in_root dpkg-query -W -f='${Package}\n' | wc -l)
echo "installed with $((after - before - 1)) packages it needs"
mapfile -t files < <(in_root dpkg -L quillora)

echo "== quillora --version"
shown=$(in_root quillora --version)
[[ "$shown" == "Quillora $version" ]] || fail "--version printed '$shown', not 'Quillora $version'"
echo "$shown"
in_root quillora --help | grep -q "用法" || fail "--help"

echo "== man quillora"
in_root apt-get install -y -qq --no-install-recommends man-db >"$work/man.log" 2>&1 || fail "installing man-db"
[[ "$(in_root man -w quillora)" == /usr/share/man/man1/quillora.1.gz ]] || fail "man -w quillora"
[[ "$(in_root man -L zh_CN -w quillora)" == /usr/share/man/zh_CN/man1/quillora.1.gz ]] ||
  fail "the Chinese man page"
# Shown from its file: a lookup by name would leave a formatted copy in man-db's cache.
in_root env MANWIDTH=80 man -l /usr/share/man/man1/quillora.1.gz 2>&1 | grep -q -- "--version" ||
  fail "the man page shows no --version"

echo "== the program on a virtual display, inserting an effect"
display=
for n in $(seq 190 239); do
  if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then
    display=$n
    break
  fi
done
[[ -n "$display" ]] || fail "no free X display number"
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$display ]] && break; sleep 0.2; done
mount_in_root /tmp/.X11-unix --bind /tmp/.X11-unix
export DISPLAY=":$display"
mkdir -p "$root/root/page" "$root/root/state"
chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/root LANG=C.UTF-8 DISPLAY=":$display" \
  XDG_STATE_HOME=/root/state /bin/sh -c 'cd /root/page && exec quillora' >"$work/program.log" 2>&1 &
program=$!
window=
for _ in $(seq 300); do
  window=$(xdotool search --onlyvisible --name '^Quillora$' 2>/dev/null | head -n 1 || true)
  [[ -n "$window" ]] && break
  kill -0 "$program" 2>/dev/null || { cat "$work/program.log"; fail "the program ended at start"; }
  sleep 0.2
done
[[ -n "$window" ]] || { cat "$work/program.log"; fail "no window titled Quillora"; }
preview=$root/root/page/browse.htm
for _ in $(seq 150); do [[ -s "$preview" ]] && break; sleep 0.2; done
start_size=$(stat -c %s "$preview" 2>/dev/null || echo 0)
((start_size > 0)) || fail "no browse.htm after start"
# The first entry of the effect list shown at start, in the left column under its tabs.
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + 60)) $((Y + 166)) click --repeat 2 --delay 80 1
inserted=
for _ in $(seq 150); do
  if (($(stat -c %s "$preview") > start_size)); then
    # browse.htm holds the document's bytes; the effect went in as its file's bytes.
    for effect in "$root"/usr/lib/quillora/dat/*/*; do
      if python3 -c 'import sys; sys.exit(0 if open(sys.argv[1], "rb").read() in open(sys.argv[2], "rb").read() else 1)' \
        "$effect" "$preview"; then
        inserted=${effect#"$root"}
        break 2
      fi
    done
  fi
  sleep 0.2
done
[[ -n "$inserted" ]] || { cat "$work/program.log"; fail "no effect from dat/ reached browse.htm"; }
echo "inserted $inserted"
kill "$program"
wait "$program" 2>/dev/null || true
program=

echo "== apt purge quillora"
in_root apt purge -y quillora >"$work/purge.log" 2>&1 || { tail -n 30 "$work/purge.log"; fail "apt purge"; }
left=()
for f in "${files[@]}"; do
  # The package's own files and folders; shared folders such as /usr/share stay, of course.
  [[ "$f" == /. ]] && continue
  if [[ -L "$root$f" || -f "$root$f" ]] || [[ -d "$root$f" && "$f" == *quillora* ]]; then
    left+=("$f")
  fi
done
while IFS= read -r f; do
  left+=("${f#"$root"}")
done < <(find "$root" -xdev \( -path "$root/root" -o -path "$root/tmp" \) -prune -o -iname '*quillora*' -print)
if ((${#left[@]})); then
  printf '  %s\n' "${left[@]}" >&2
  fail "files of the package left after purge"
fi
echo "nothing of the package is left"
echo "test-package: ok"
