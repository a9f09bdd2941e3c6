"""Checks mola-cli show --json output (one document, or JSON lines) against
the schema.  Usage: schema_check.py SCHEMA < output"""
import json
import sys

import jsonschema

schema = json.load(open(sys.argv[1]))
jsonschema.Draft202012Validator.check_schema(schema)
validator = jsonschema.Draft202012Validator(schema)
text = sys.stdin.read()
docs = [json.loads(text)] if text.startswith("{\n") else [json.loads(line) for line in text.splitlines()]
bad = 0
for n, doc in enumerate(docs, 1):
    for e in validator.iter_errors(doc):
        bad += 1
        print(f"document {n}: {'/'.join(str(p) for p in e.absolute_path)}: {e.message}")
print(f"{len(docs)} documents, {bad} errors")
sys.exit(1 if bad or not docs else 0)
