/*
 * Registers the book and periodicals screens under their names, each created fresh by its factory
 * lambda.
 */
#include "catalogue/CatalogueScreens.h"

#include "catalogue/frmBook.h"
#include "catalogue/frmMagazine.h"
#include "platform/ui/ScreenRegistry.h"

namespace catalogue {
void registerScreens() {
    ui::registerScreen(QStringLiteral("frmBook"), [] { return new frmBook; });
    ui::registerScreen(QStringLiteral("frmMagazine"), [] { return new frmMagazine; });
}
}
