/*
 * The steps an update is made of: one image applied (the component table,
 * ruk_component.h) and the package's checks and record (ruk_package.cpp).
 */
#ifndef RUK_UPDATE_H
#define RUK_UPDATE_H

#include <stddef.h>
#include "fw_header.h"
#include "package.h"
#include "ruklib.h"

namespace ruk_internal {

/*
 * What an update prints when it cannot hold the card (ruk_lock.cpp): the
 * busy text when another program keeps it, else flock's reason; gives -1.
 */
int update_card_busy(void);

int ruk_pkg_verify_interruptible(const pkg_hdr_t *pkg, size_t len, int force);
int ruk_pkg_compatibility_check(int fd, const pkg_hdr_t *pkg);
/* Whether the package's support matrix names board revision major.minor. */
bool pkg_supports_board(const pkg_hdr_t *pkg, int major, int minor);
int ruk_update_package_rec(int fd, const pkg_hdr_t *pkg);

}  // namespace ruk_internal

#endif /* RUK_UPDATE_H */
