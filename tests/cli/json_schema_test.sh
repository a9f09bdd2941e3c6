#!/bin/sh
# show --json against the schema installed with the program: the demo
# set-up, images of random bytes (in one run, as JSON lines) and an edited
# document that must fail.
# Usage: json_schema_test.sh <mola-cli> <mola-demo> <schema>
set -u
CLI=$1 DEMO=$2 SCHEMA=$3
CHECK="python3 $(dirname "$0")/schema_check.py $SCHEMA"
python3 -c 'import jsonschema' 2>/dev/null || { echo "python3-jsonschema is not installed"; exit 77; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT INT TERM
cd "$WORK" || exit 1
fails=0
"$DEMO" demo.k71 >/dev/null || exit 1
"$CLI" show --json demo.k71 | $CHECK || fails=$((fails + 1))
i=0
while [ $i -lt 300 ]; do head -c 2048 /dev/urandom >r$i.k71; i=$((i + 1)); done
"$CLI" show --json r*.k71 | $CHECK || fails=$((fails + 1))
# The schema is no rubber stamp: a frequency as text, a tone index missing.
"$CLI" show --json demo.k71 | sed 's/"rx": 145.5,/"rx": "145.5",/; s/"enc_index": 39, //' | $CHECK >out.txt
grep -q 'rx.*is not of type' out.txt && grep -q "'enc_index' is a required property" out.txt || {
  cat out.txt; echo "FAIL: the schema let a broken document through"; fails=$((fails + 1)); }
[ $fails = 0 ] && echo "show --json matches the schema" || exit 1
