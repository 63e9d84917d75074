/*
 * Driver requests, the only place the library calls ioctl. The plain forms
 * give the driver's result or the negated errno; the typed requests
 * (ruk_req_*.cpp) use the checked forms, which also turn a failure that set
 * no errno into -EIO. Both leave errno set to the failure's reason.
 */
#ifndef RUK_DRV_H
#define RUK_DRV_H

#include <stddef.h>
#include "ruk_errno.h"

namespace ruk_internal {

int ruk_ioctl(int fd, unsigned long code, void *arg);
int ruk_ioctl_val(int fd, unsigned long code, unsigned long value);

int request(int fd, unsigned long code, void *arg);
int request_val(int fd, unsigned long code, unsigned long value);

/*
 * The same with the card's lock held around the request, for operations
 * that must be alone on the card; nests inside a caller's hold. A card
 * another program keeps past the lock's wait gives -ETIME and nothing is
 * sent; any other lock failure gives its own errno.
 */
int request_alone(int fd, unsigned long code, void *arg);
/* A file's bytes handed to the driver whole (size checked by the caller), alone. */
int send_file_alone(int fd, unsigned long code, const void *data, size_t size);
int request_val_alone(int fd, unsigned long code, unsigned long value);

}  // namespace ruk_internal

#endif /* RUK_DRV_H */
