/* Telling a card's node from other device nodes (ruk_card_node.cpp). */
#ifndef RUK_CARD_NODE_H
#define RUK_CARD_NODE_H

#include <stddef.h>

namespace ruk_internal {

/*
 * Whether a sysfs uevent text (KEY=value lines) gives a card's kernel name:
 * a DEVNAME of "tvruk" and digits, in a subfolder or not.
 */
bool uevent_names_card(const char *text, size_t len);

}  // namespace ruk_internal

#endif /* RUK_CARD_NODE_H */
