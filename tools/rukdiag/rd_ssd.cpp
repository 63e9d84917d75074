/*
 * rukdiag's SSD commands: t prints the main fields of the SSD's IDENTIFY
 * DEVICE page, u hands an SSD firmware file to the card, which applies it to
 * the SSD before the request returns. The file goes unchanged: no header is
 * checked here.
 */
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include "ata_text.h"
#include "common/card_hold.h"
#include "rd_common.h"
#include "rukdiag.h"

/* Longest text field shown (the model number, 40 characters) and its NUL fit. */
static constexpr size_t ATA_TEXT_LEN = 64;

int ssd_identify(int fd)
{
	ata_identify_data_t id;
	int ret = ruk_ssd_identify(fd, &id);
	if (ret != 0)
		return driver_error(ret);

	char text[ATA_TEXT_LEN];
	printf("General Config\t\t: %04x\n", id.words[ATA_ID_GENERAL_CONFIG]);
	ata_id_text(&id, ATA_ID_SERIAL, ATA_ID_SERIAL_WORDS, text, sizeof(text));
	printf("Serial Number\t\t: %s\n", text);
	ata_id_text(&id, ATA_ID_FW_REV, ATA_ID_FW_REV_WORDS, text, sizeof(text));
	printf("Firmware Rev\t\t: %s\n", text);
	ata_id_text(&id, ATA_ID_MODEL, ATA_ID_MODEL_WORDS, text, sizeof(text));
	printf("Model Number\t\t: %s\n", text);
	printf("Max Block Txfr\t\t: %04x\n", id.words[ATA_ID_MAX_BLOCK_TRANSFER]);
	printf("Capabilities\t\t: %04x\n", id.words[ATA_ID_CAPABILITIES]);
	printf("Queue Depth\t\t: %u\n", id.words[ATA_ID_QUEUE_DEPTH]);
	return 0;
}

/* The firmware file, open and mapped for the one request. */
struct fw_file_guard {
	int fd = -1;
	void *map = MAP_FAILED;
	size_t size = 0;

	fw_file_guard() = default;
	fw_file_guard(const fw_file_guard &) = delete;
	fw_file_guard &operator=(const fw_file_guard &) = delete;
	~fw_file_guard()
	{
		if (map != MAP_FAILED)
			munmap(map, size);
		if (fd >= 0)
			close(fd);
	}
};

int ssd_updatefw(int fd, int argc, char **argv)
{
	if (argc <= 2) {
		printf("firmware image file missing\n");
		return -1;
	}
	const char *name = argv[2];
	fw_file_guard file;
	file.fd = open(name, O_RDONLY | O_NONBLOCK);  /* a FIFO is refused, not waited for */
	if (file.fd < 0) {
		printf("Failed to open file %s\n", name);
		perror("open");
		return -1;
	}
	struct stat st;
	if (fstat(file.fd, &st) != 0) {
		printf("Failed to fstat file %s\n", name);
		perror("fstat");
		return -1;
	}
	if (!S_ISREG(st.st_mode)) {
		printf("%s is not a regular file\n", name);
		return -1;
	}
	/*
	 * The request carries a 32-bit size, so a larger file is refused as
	 * unmappable rather than sent cut short. An empty file cannot be mapped.
	 */
	if (st.st_size > static_cast<off_t>(UINT32_MAX)) {
		errno = EFBIG;
	} else {
		file.size = static_cast<size_t>(st.st_size);
		file.map = mmap(nullptr, file.size, PROT_READ, MAP_PRIVATE, file.fd, 0);
	}
	if (file.map == MAP_FAILED) {
		printf("Failed to mmap firmware file\n");
		perror("mmap");
		return -1;
	}

	card_hold hold(fd);  /* the library keeps the card to itself too */
	if (!hold.held)
		return -1;
	int ret = ruk_send_ssd_fw(fd, file.map, file.size);
	if (ret != 0)
		return driver_error(ret);
	return 0;
}
