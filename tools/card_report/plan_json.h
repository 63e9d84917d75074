/*
 * A package plan (ruk_plan_package) as JSON, shared by the exporter's plan
 * mode and `ruk plan`: the package's own description, and per card each
 * image's versions and action.
 */
#ifndef RUK_CARD_REPORT_PLAN_JSON_H
#define RUK_CARD_REPORT_PLAN_JSON_H

#include <string>

#include <nlohmann/json.hpp>

#include "ruklib.h"

/* An image type's name ("firmware"), or "type N" for one no card takes. */
std::string image_type_name(u32_t type);
/* An image's action: "apply", "current", "reset_pending". */
const char *plan_action_name(int action);
/* The package: file (as the operator named it), version, boards, images. */
nlohmann::ordered_json plan_package_json(const std::string &file, const ruk_pkg_plan_t &p);
/* The card's side: board, compatibility, versions and each image's action. */
nlohmann::ordered_json plan_card_json(const ruk_pkg_plan_t &p);

#endif /* RUK_CARD_REPORT_PLAN_JSON_H */
