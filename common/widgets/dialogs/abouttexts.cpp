#include "abouttexts.h"

#include "stringtable.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr const char* kMakerControls[] = {"1077", "1078", "1079", "1080", "1082"};

}  // namespace

QVBoxLayout* NewAboutTexts(const QString& nameAndVersion, unsigned firstMakerString)
{
    auto texts = new QVBoxLayout;
    auto product = new QLabel(nameAndVersion);
    product->setObjectName(QStringLiteral("1076"));
    QFont bold = product->font();
    bold.setBold(true);
    product->setFont(bold);
    texts->addWidget(product);
    unsigned string = firstMakerString;
    for (const char* control : kMakerControls) {
        auto label = new QLabel(LoadResString(string++));
        label->setObjectName(QLatin1StringView(control));
        texts->addWidget(label);
    }
    return texts;
}
