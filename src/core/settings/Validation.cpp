// Placeholder until the validations land.
#include "core/settings/Validation.h"

namespace orv {

ValidationResult ValidatePathsPage(PathsSettings&, Messages&) { return {}; }
ValidationResult ValidatePageSetupPage(const PageSetupSettings&, Messages&) { return {}; }
ValidationResult ValidateImageLayoutPage(ImageLayoutSettings&, Messages&) { return {}; }

}  // namespace orv
