/*
 * Shows the help message inside a Procedure tagged with the help tag, so a failure while showing
 * it becomes an error report box rather than escaping.
 */
#include "app/HelpCommand.h"

#include "app/ApplicationTitle.h"
#include "app/ErrorTags.h"
#include "app/Procedure.h"
#include "app/ProductInfo.h"
#include "app/Services.h"
#include "platform/Dialogs.h"

QString helpText() {
    // The parts are joined by two bare CRs, as in the error report text.
    return QStringLiteral(
               "If the software does not produce results, you may need to download and install "
               "the latest .NET Framework found at: ") +
           QString::fromLatin1(ProductInfo::kFrameworkDownloadPage) + QStringLiteral("\r\r") +
           QStringLiteral("Questions? Please contact Team Brevmark at ") +
           QString::fromLatin1(ProductInfo::kContactPage);
}

void helpCommand(const Services& services) {
    Procedure procedure(services.errors, QString::fromLatin1(ErrorTags::kHelp));
    // 100 is the step number the report would give after "at line ".
    procedure.step(100, [&] {
        services.dialogs.showMessage(helpText(), services.applicationTitle.text(),
                                     MessageButtons::Ok, MessageIcon::None);
    });
}
