# bash completion for mola-cli
_mola_cli() {
  local cur prev cmd i
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD-1]}
  cmd=""
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in -*) ;; *) cmd=${COMP_WORDS[i]}; break ;; esac
  done
  if [ -z "$cmd" ]; then
    COMPREPLY=($(compgen -W "read write show diff print export import ports --help --version" -- "$cur"))
    return
  fi
  case $prev in
    -p|--port)
      COMPREPLY=($(compgen -W "COM1 COM2 COM3 COM4" -- "$cur"))
      [[ $cur == /* ]] && COMPREPLY+=($(compgen -f -- "$cur"))
      return ;;
    -o|--output|--into)
      COMPREPLY=($(compgen -f -- "$cur")); compopt -o filenames 2>/dev/null
      return ;;
    --low-power-below) return ;;
  esac
  local opts="--help"
  case $cmd in
    read) opts="-p --port -o --output --help" ;;
    write) opts="-p --port -y --yes --help" ;;
    show) opts="--json --help" ;;
    diff) opts="--bytes --help" ;;
    print|export) opts="-o --output --help" ;;
    import) opts="--into -o --output --skip-bad --clear-others --low-power-below --help" ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$opts" -- "$cur"))
  elif [ "$cmd" = import ]; then
    COMPREPLY=($(compgen -f -X '!*.[cC][sS][vV]' -- "$cur") $(compgen -d -- "$cur")); compopt -o filenames 2>/dev/null
  elif [ "$cmd" != ports ] && [ "$cmd" != read ]; then
    COMPREPLY=($(compgen -f -X '!*.[kK]71' -- "$cur") $(compgen -d -- "$cur")); compopt -o filenames 2>/dev/null
  fi
}
complete -F _mola_cli mola-cli
