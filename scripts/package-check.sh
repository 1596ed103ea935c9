#!/usr/bin/env bash
# Checks the Debian package as a SysOp would meet it (run as root; CI runs
# it): builds it with scripts/package.sh, which runs the tests on the way,
# runs lintian (an error or a warning fails), installs it with apt-get into
# a fresh minimal Debian root, starts the installed door there in local mode
# in an empty directory with the installed tunes, takes a call through the
# installed velmora-door-host, asks man for every page,
# and runs scripts/deps.sh as users without sudo: in the fresh root, where it
# must name what is missing, and here, where everything is installed.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || { echo "package-check.sh needs root (debootstrap, chroot, useradd)" >&2; exit 1; }
mirror=${VELMORA_DEBIAN_MIRROR:-http://deb.debian.org/debian}
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
./scripts/deps.sh debootstrap lintian
./scripts/package.sh
deb=$(ls build-deb/velmora_*.deb)

echo "== lintian"
lintian --fail-on error,warning build-deb/velmora_*.changes

work=$(mktemp -d /tmp/velmora-package-check.XXXXXX)
chmod 755 "$work" # the throwaway user reads deps.sh there
user=""
cleanup() {
  [ -z "$user" ] || userdel -r "$user" 2>/dev/null || true
  # The root's mounts live in a mount namespace of their own, gone with it;
  # nothing may still be mounted below it before it is deleted.
  if findmnt -rno TARGET | grep -q "^$work"; then
    echo "left $work alone: something is still mounted in it" >&2
  else
    rm -rf "$work"
  fi
}
trap cleanup EXIT

echo "== a fresh $suite root from $mirror"
root=$work/root
cp "$deb" scripts/deps.sh "$work/"
unshare --mount --propagation private bash -euo pipefail -s "$root" "$suite" "$mirror" "$work" <<'IN_ROOT'
root=$1 suite=$2 mirror=$3 work=$4
debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
  { tail -20 "$work/debootstrap.log"; exit 1; }
# A proc of its own (no bind of the host's /proc or /dev): the console
# socket's peer check and apt read it.
mount -t proc proc "$root/proc"
cp "$work"/velmora_*.deb "$work/deps.sh" "$root/tmp/"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }
in_root apt-get update -qq
in_root sh -c 'cd /tmp && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq ./velmora_*.deb man-db' >"$work/install.log" 2>&1 ||
  { tail -20 "$work/install.log"; exit 1; }

echo "== the installed door in local mode in an empty directory"
in_root sh -euc '
  mkdir /srv/node1 && cd /srv/node1
  velmora-default-config .
  cp /usr/share/velmora/tunes/*.VEL .
  setsid Velmora /L </dev/null >door.out 2>&1 & door=$!
  for i in $(seq 100); do [ -S run/node1.sock ] && break; sleep 0.1; done
  velmora-console --list | tee list.out
  grep -q "Node 1" list.out
  grep -q "Executed - Node 1" VELMORA.LOG
  kill -TERM $door
  set +e; wait $door; code=$?; set -e
  cat door.out
  [ $code -eq 7 ] || { echo "the door ended with $code, not 7 (SIGTERM is a lost carrier)"; exit 1; }
  grep -q "exited Velmora" VELMORA.LOG
'

echo "== a call through the installed door host, which runs the door beside it"
in_root bash -euc '
  cd /srv/node1
  # The loopback BBS writes DOOR32.SYS: the node is made anew for that type.
  rm Velmora.Cfg
  velmora-default-config --bbs-type door32 .
  port=$1
  velmora-door-host --once --port "$port" </dev/null >host.out 2>&1 & host=$!
  for i in $(seq 100); do grep -q "Waiting for a caller" host.out && break; sleep 0.1; done
  exec 3<>"/dev/tcp/127.0.0.1/$port"
  [ "$(timeout 20 head -c 64 <&3 | wc -c)" -eq 64 ] || { echo "the door said nothing to the caller"; exit 1; }
  exec 3<&-
  set +e; wait $host; code=$?; set -e
  cat host.out
  [ $code -eq 7 ] || { echo "the call ended with $code, not 7 (the caller hung up)"; exit 1; }
  grep -q "Test Caller exited Velmora" VELMORA.LOG
' _ $((20000 + $$ % 20000))

echo "== man finds every page"
for page in Velmora VelConf VelConv VelPlay velmora-console velmora-door-host velmora-default-config velmora-socket-bridge \
  "5 velmora" Macro.Cfg NoPage.Cfg Velmora.Cfg PageNotify.Cmd; do
  # shellcheck disable=SC2086 # "5 velmora" is a section and a name
  in_root man -w $page
  in_root sh -c "MANWIDTH=80 man $page" | grep -q . || { echo "man $page shows nothing"; exit 1; }
done

echo "== deps.sh as a user without sudo, nothing installed"
set +e
message=$(chroot --userspec=65534:65534 "$root" env -i PATH=/usr/bin:/bin bash /tmp/deps.sh 2>&1)
code=$?
set -e
echo "$message"
[ $code -ne 0 ] && [ "$(echo "$message" | wc -l)" -eq 1 ] && [[ $message == *" cmake "* ]] ||
  { echo "deps.sh should fail with one line naming the missing packages"; exit 1; }
IN_ROOT

echo "== deps.sh as a user without sudo, everything installed"
user=velmora-ci-$$
useradd --no-create-home --shell /bin/bash "$user"
runuser -u "$user" -- bash "$work/deps.sh"
echo "package check passed: $deb"
