#!/bin/sh
# Each folder includes only its own headers and those of the layers below it.
# Prints every include that reaches up or sideways and fails if there is one.
cd "$(dirname "$0")/../.."
allowed() {
  case "$1" in
    platform) echo "platform" ;;
    toolkit)  echo "toolkit platform" ;;
    model)    echo "model" ;;
    files)    echo "files model toolkit platform" ;;
    editing)  echo "editing files model toolkit platform" ;;
    radio)    echo "radio editing files model toolkit platform" ;;
    print)    echo "print files model toolkit platform" ;;
    help)     echo "help files model toolkit platform" ;;
    cli)      echo "cli radio editing files print help model toolkit platform" ;;
    app)      echo "app cli radio editing files print help model toolkit platform" ;;
  esac
}
bad=0
for layer in platform toolkit model files editing radio print help cli app; do
  [ -d "$layer" ] || continue
  ok=$(allowed "$layer")
  # file:line:folder for every include of another folder's header
  for hit in $(grep -rnoE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[a-z_]+/' "$layer" \
                 --include='*.cpp' --include='*.h' | sed -E 's/:[[:space:]]*#[[:space:]]*include[[:space:]]+"/:/; s/\/$//'); do
    target=${hit##*:}
    case " $ok " in
      *" $target "*) ;;
      *) echo "layers: ${hit%:*} includes $target/, which $layer/ may not use"; bad=1 ;;
    esac
  done
done
# A relative path out of the folder would pass by the build's include roots.
for hit in $(grep -rnoE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^"]*\.\./' \
               platform toolkit model files radio editing print help cli app \
               --include='*.cpp' --include='*.h' 2>/dev/null | cut -d: -f1,2); do
  echo "layers: $hit includes through ../"; bad=1
done
[ "$bad" = 0 ] && echo "layers: every folder includes only the layers below it"
exit "$bad"
