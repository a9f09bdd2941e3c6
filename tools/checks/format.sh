#!/bin/sh
# The sources are as clang-format leaves them (.clang-format at the top).
# Lists the files that are not, and fails; `clang-format -i FILE` mends one.
cd "$(dirname "$0")/../.."
if ! command -v clang-format >/dev/null 2>&1; then
  echo "format: clang-format is not installed"
  exit 1
fi
bad=$(git ls-files '*.cpp' '*.h' | while read -r f; do
  clang-format --style=file --dry-run -Werror "$f" >/dev/null 2>&1 || echo "$f"
done)
if [ -n "$bad" ]; then
  echo "format: not as clang-format leaves them:"
  echo "$bad" | sed 's/^/  /'
  exit 1
fi
echo "format: every source as clang-format leaves it"
