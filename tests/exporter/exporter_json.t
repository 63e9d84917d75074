--format json gives one document with the same values as the metrics:
json_agrees.py validates it against schemas/ruk_exporter.schema.json
($SCHEMA, whose card entries are ruk-card.schema.json's) and finds each metric's value in it, numbers as numbers, states by
their names, flags as true or false, and nothing the metrics lack.

  $ . "$TESTDIR/setup.sh"
  $ ruksim create healthy > /dev/null
  $ ruksim create odd > /dev/null
  $ ruksim set odd status.r_scap_stat=9 info.r_sc_cap=0 info.r_flags=0x130F
  $ three() {
  >   ruksim run --card /dev/tvruk0=$PWD/healthy --card /dev/tvruk1=$PWD/odd -- \
  >     ruk_exporter --device /dev/tvruk0 --device /dev/tvruk1 --device /dev/tvruk2 --once "$@"
  > }
  $ three --format json > cards.json
  [1]
  $ three > cards.prom
  [1]
  $ python3 "$TESTDIR/json_agrees.py" "$SCHEMA" cards.json cards.prom
  the document follows the schema; 293 values agree with the metrics

Its shape: per card the node, serial, whether it was read and whether it was
busy, then its values, or the error for a card that could not be read; then
the exporter's own figures.

  $ python3 -c '
  > import json, sys
  > doc = json.load(open("cards.json"))
  > for card in doc["cards"]:
  >     values = card.pop("values", {})
  >     print(json.dumps(card), len(values), "values")
  >     for key in ("supercapState", "supercapVoltageVolts", "supercapCapacitanceRatio",
  >                 "dramSizeBytes", "dataValid", "boardRevision"):
  >         if key in values:
  >             print("   ", key, json.dumps(values[key]))
  > print(sorted(doc["exporter"]))
  > '
  {"node": "/dev/tvruk0", "serial": "RK2411000123", "up": true, "busy": false} 55 values
      supercapState "charged"
      supercapVoltageVolts 4.9
      supercapCapacitanceRatio 0.95
      dramSizeBytes 8589934592
      dataValid true
      boardRevision "3.2"
  {"node": "/dev/tvruk1", "serial": "RK2411000123", "up": true, "busy": false} 52 values
      supercapState "unknown"
      supercapVoltageVolts 4.9
      dramSizeBytes 8589934592
      dataValid false
      boardRevision "3.2"
  {"node": "/dev/tvruk2", "serial": "", "up": false, "busy": false, "error": "open: No such file or directory"} 0 values
  ['cards', 'cardsFailing', 'scrapeDurationSeconds', 'version']

The schema has teeth: a number given as text, a value it does not know, or a
card read without its values is refused; so are the card entry's forms that
only ruk gives (an error object, the firmware waiting for its reset).

  $ for change in 'v["dramSizeBytes"] = "8589934592"' 'v["dramSize"] = 1' 'c.pop("values")' \
  >     'doc["cards"][2]["error"] = {"code": "no_card", "message": "open"}' 'c["waitingFirmware"] = "RUK-FW 2.5.0"'; do
  >   python3 -c '
  > import json, os, sys, jsonschema
  > sys.path.insert(0, os.environ["TESTDIR"] + "/../ruk")
  > from validate_json import load_schemas, validator
  > doc = json.load(open("cards.json"))
  > c = doc["cards"][0]
  > v = c["values"]
  > exec(sys.argv[2])
  > try:
  >     validator(load_schemas(os.path.dirname(sys.argv[1])), "ruk_exporter").validate(doc)
  >     print("accepted")
  > except jsonschema.ValidationError as e:
  >     print("refused:", e.message)
  > ' "$SCHEMA" "$change"
  > done
  refused: '8589934592' is not of type 'integer'
  refused: Additional properties are not allowed ('dramSize' was unexpected)
  refused: 'values' is a required property
  refused: {'code': 'no_card', 'message': 'open'} is not of type 'string'
  refused: False schema does not allow 'RUK-FW 2.5.0'
