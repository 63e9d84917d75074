rukdiag's supercap charger commands: the PMBus register dump with its
decoded values and named status bits, clearing the faults, and the charging
voltage.

  $ . "$TESTDIR/setup.sh"
  $ ruksim create card > /dev/null

x reads fourteen registers and shows them in mV and mA: LINEAR11 values
(read_vin 0xE0C0 is 12000 mV) and linear VOUT values with the exponent -13
(0x6000 is 3000 mV), and VOUT_MODE raw (0x13). A negative trim shows as the
unsigned value. Then come the seven status registers, one line each while
they read 0.

  $ ruksim set card charger.vout_command=0x6000 charger.vout_trim=0xFFFF
  $ ruksim show card charger.vout_mode charger.read_vin
  charger.vout_mode=19
  charger.read_vin=57536
  $ rukdiag /dev/tvruk0 x
  vout_mode           : 0x13
  vout_command        : 3000 mV
  vout_trim           : 7999 mV
  vout_cal_offset     : 0 mV
  vout_max            : 5300 mV
  vout_margin_high    : 5099 mV
  vout_margin_low     : 4800 mV
  vout_transition     : 1000 mV/ms
  read_vin            : 12000 mV
  read_vout           : 4900 mV
  read_iout           : 500 mA
  vout_ov_limit       : 5500 mV
  vout_uv_limit       : 4000 mV
  iout_oc_limit       : 2000 mA
  status_word         : 0x00
  status_vout         : 0x00
  status_iout         : 0x00
  status_input        : 0x00
  status_temp         : 0x00
  status_cml          : 0x00
  status_mfr          : 0x00

The registers are read one after the other, each with its own size.

  $ ruksim log card | head -3
  CHRGR_READ {cmd=0x20, nr_bytes=1, data=0x13} = 0
  CHRGR_READ {cmd=0x21, nr_bytes=2, data=0x6000} = 0
  CHRGR_READ {cmd=0x22, nr_bytes=2, data=0xffff} = 0
  $ ruksim log card | wc -l
  21

A status register with bits set stands between empty lines, each set bit
named: status_word 0x0840 is bits 6 and 11.

  $ ruksim set card charger.status_word=0x0840 charger.status_temperature=0xC1
  $ rukdiag /dev/tvruk0 x dump | tail -n +15
  
  status_word         : 0x840
      [ 6]: The charger is OFF and not providing power
      [11]: Power good signal negated
  
  status_vout         : 0x00
  status_iout         : 0x00
  status_input        : 0x00
  
  status_temp         : 0xc1
      [ 0]: Rsvd
      [ 6]: Overtemperature warning
      [ 7]: Overtemperature fault
  
  status_cml          : 0x00
  status_mfr          : 0x00

An argument beginning with c sends the clear-faults write first (a data-less
write to STATUS_IOUT); the argument dump above sent none.

  $ ruksim log card --clear
  $ rukdiag /dev/tvruk0 x clear | tail -n +17 | head -2
  status_word         : 0x00
  status_vout         : 0x00
  $ ruksim log card | head -1
  CHRGR_WRITE {cmd=0x7b, nr_bytes=0, data=0x0} = 0
  $ rukdiag /dev/tvruk0 x c > /dev/null
  $ rukdiag /dev/tvruk0 x Clear | sed -n '1,1p'
  vout_mode           : 0x13
  $ rukdiag /dev/tvruk0 x c | sed -n '1,2p'
  Sending clear faults command!
  faults cleared!

A failed clear stops before any register is read.

  $ ruksim log card --clear
  $ ruksim fail card CHRGR_WRITE EIO --times 1 > /dev/null
  $ rukdiag /dev/tvruk0 x clear
  Sending clear faults command!
  writing to charger failed. cmd: 7b, bytes: 0, data: 0000
  clear faults failed!
  [255]
  $ ruksim log card
  CHRGR_WRITE {cmd=0x7b, nr_bytes=0, data=0x0} = -1 EIO

A failed read ends the dump at that register; the lines before it stay.

  $ ruksim fail card CHRGR_READ EIO --after 2 --times 1 > /dev/null
  $ rukdiag /dev/tvruk0 x
  vout_mode           : 0x13
  vout_command        : 3000 mV
  read from charger failed. cmd: 22, bytes: 2
  [255]
  $ ruksim fail card CHRGR_READ EIO --after 14 --times 1 > /dev/null
  $ rukdiag /dev/tvruk0 x | tail -2
  iout_oc_limit       : 2000 mA
  read from charger failed. cmd: 79, bytes: 2

S sets the charging voltage from 3000 to 5500 mV, both included; other values
and words that are not numbers are refused, as typed, before any request.

  $ ruksim log card --clear
  $ rukdiag /dev/tvruk0 S 3000
  $ rukdiag /dev/tvruk0 S 5500
  $ rukdiag /dev/tvruk0 S 2999
  Supercap charging voltage[2999] should in the range of 3000 mV to 5500 mV
  [255]
  $ rukdiag /dev/tvruk0 S 5501
  Supercap charging voltage[5501] should in the range of 3000 mV to 5500 mV
  [255]
  $ rukdiag /dev/tvruk0 S abc
  Supercap charging voltage[abc] should in the range of 3000 mV to 5500 mV
  [255]
  $ ruksim log card
  SET_SCAP_VOL 3000 = 0
  SET_SCAP_VOL 5500 = 0
  $ ruksim show card info.r_sc_exp_vol
  info.r_sc_exp_vol=5500

Without a voltage S prints the usage text; a refused request prints the
driver's result.

  $ rukdiag /dev/tvruk0 S | sed -n '1,1p'
  Usage: rukdiag <device file> i|b|f|e|s|d|p|v|g|c|q|z|w
  $ ruksim fail card SET_SCAP_VOL EIO --times 1 > /dev/null
  $ rukdiag /dev/tvruk0 S 4000
  Driver returned error: -1
  [255]
