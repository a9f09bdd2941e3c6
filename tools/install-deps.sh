# Installs what is missing on Debian 12, as root or with sudo.
#   . tools/install-deps.sh        what building and running need
#   MOLA_DEPS=test . tools/install-deps.sh
#                                  that and what the tests, the checks and
#                                  the package need
# Building: the compiler, cmake, the terminfo and udev headers, CLI11.
need_run="g++ cmake make libncurses-dev libcli11-dev libudev-dev"
# Testing: GoogleTest; tmux for the end-to-end tests; clang for its build,
# the fuzz targets and the formatting check; dpkg-dev and file for the
# Debian package (dpkg-shlibdeps, CPackDeb), lintian to check it; man-db for
# the manual-page check; python3-jsonschema for the check of show --json.
need_test="libgtest-dev tmux clang clang-format libclang-rt-14-dev dpkg-dev file lintian man-db python3-jsonschema"
need=""
pkgs=$need_run
[ "${MOLA_DEPS:-run}" = test ] && pkgs="$need_run $need_test"
for p in $pkgs; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || need="$need $p"
done
if [ -n "$need" ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $need
fi
