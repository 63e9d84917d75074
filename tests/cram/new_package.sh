# Sourced by transcripts that update a card: the five images of a package
# and the package new.pkg (RUK-PKG 2.5.0, for boards 3.2 and 3.0) in the
# current folder, made with rukpkg. FW_BYTES sets the firmware's size.
# Plain POSIX sh (octal escapes), so that it also runs outside the transcripts.
printf 'BOOT-1.7' > boot.bin
printf '\010DDR-CONFIG' > ddr.bin
printf 'RUKE\004eeprom' > ee.bin
head -c "${FW_BYTES:-3000}" /dev/zero | tr '\0' 'F' > fw.bin
printf 'SF3.2.0\000ssd firmware' > ssd.bin
rukpkg image boot.img --type bootloader --ver "RUK-BOOT 1.7.0" --ld-addr 0 boot.bin
rukpkg image ddr.img --type ddr_config --ver 8 --ld-addr 0x200000 ddr.bin
rukpkg image ee.img --type eeprom --ver 4 ee.bin
rukpkg image fw.img --type firmware --ver "RUK-FW 2.5.0" fw.bin
rukpkg image ssd.img --type ssd_fw --ver SF3.2.0 ssd.bin
rukpkg package new.pkg --ver "RUK-PKG 2.5.0" --support 3.2,3.0 boot.img ddr.img ee.img fw.img ssd.img
