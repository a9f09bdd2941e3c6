# Installs what the build and the tests need, where it is missing (Debian 12);
# dpkg-dev finds the Debian package's runtime dependencies.
need=""
for p in g++ cmake make libncurses-dev libgtest-dev libcli11-dev tmux clang clang-format libclang-rt-14-dev dpkg-dev; do
  dpkg -s "$p" >/dev/null 2>&1 || need="$need $p"
done
if [ -n "$need" ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $need
fi
