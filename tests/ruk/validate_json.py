"""Checks a JSON document against one of the schemas in a folder.

    validate_json.py SCHEMA_FOLDER NAME [DOCUMENT]

NAME is a schema's file name without .schema.json ("ruk-status"); the
document is read from DOCUMENT or standard input. Every schema of the
folder is loaded under its $id, so a schema may refer to another by its
file name ("ruk-card.schema.json#/$defs/values"). Prints "valid", or the
first error and where it is; exits 1 then, 2 when the input is no JSON.
Works with the jsonschema of Debian (4.10, RefResolver) and later ones
(the referencing registry).
"""
import glob
import json
import os
import sys

import jsonschema


def load_schemas(folder):
    schemas = {}
    for path in sorted(glob.glob(os.path.join(folder, "*.schema.json"))):
        with open(path, encoding="utf-8") as f:
            schema = json.load(f)
        schemas[os.path.basename(path)] = schema
    return schemas


def validator(schemas, name):
    schema = schemas[name + ".schema.json"]
    cls = jsonschema.validators.validator_for(schema)
    cls.check_schema(schema)
    try:
        import referencing  # pylint: disable=import-outside-toplevel
        registry = referencing.Registry().with_resources(
            (s["$id"], referencing.Resource.from_contents(s)) for s in schemas.values())
        return cls(schema, registry=registry)
    except ImportError:
        store = {s["$id"]: s for s in schemas.values()}
        resolver = jsonschema.RefResolver.from_schema(schema, store=store)
        return cls(schema, resolver=resolver)


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    schemas = load_schemas(sys.argv[1])
    text = open(sys.argv[3], encoding="utf-8").read() if len(sys.argv) == 4 else sys.stdin.read()
    try:
        doc = json.loads(text)
    except ValueError as e:
        print("not JSON: %s" % e)
        sys.exit(2)
    errors = sorted(validator(schemas, sys.argv[2]).iter_errors(doc), key=lambda e: list(e.path))
    if errors:
        e = errors[0]
        print("invalid at /%s: %s" % ("/".join(str(p) for p in e.path), e.message))
        sys.exit(1)
    print("valid")


if __name__ == "__main__":
    main()
