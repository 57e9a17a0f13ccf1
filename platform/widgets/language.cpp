/*
 * Puts the toolkit's own texts and the platform's dialog words into the reader's language.
 * InstallTranslations loads the toolkit's catalogue for the current locale and, when the first
 * interface language is Korean, adds a translator that answers from a table held in the code. Both
 * live in a record shared through the current TContext, whose flag makes later calls there return
 * at once. It needs the application object to exist: without one it does nothing, and a later call
 * can still install.
 */
#include "platform/widgets/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QString>
#include <QTranslator>
#include <map>
#include <memory>

#include "platform/core/context.h"

namespace {

// The platform's own dialog words, English as written in the code, and
// their Korean as the reader's desktop says them.
const std::map<QString, QString>& Korean() {
    static const std::map<QString, QString> words = {
        {"Print Setup", "인쇄 설정"},
        {"Printer", "프린터"},
        {"&Name:", "이름(&N):"},
        {"Status:", "상태:"},
        {"Type:", "종류:"},
        {"Where:", "위치:"},
        {"Comment:", "설명:"},
        {"&File:", "파일(&F):"},
        {"&Browse...", "찾아보기(&B)..."},
        {"Paper", "용지"},
        {"Si&ze:", "크기(&Z):"},
        {"Orientation", "방향"},
        {"P&ortrait", "세로(&O)"},
        {"&Landscape", "가로(&L)"},
        {"Print to File (PDF)", "파일로 인쇄 (PDF)"},
        {"PDF file", "PDF 파일"},
        {"PDF files (*.pdf)", "PDF 파일 (*.pdf)"},
        {"Idle", "대기 중"},
        {"Printing", "인쇄 중"},
        {"Stopped", "중지됨"},
        {"not accepting jobs", "작업을 받지 않음"},
        {"Printer %1, paper %2", "프린터 %1, 용지 %2"},
        {"The file cannot be written: %1", "파일에 쓸 수 없습니다: %1"},
        {"The page was sent to the printer %1.", "페이지를 프린터 %1(으)로 보냈습니다."},
        {"The page was written to %1.", "페이지를 %1 파일에 썼습니다."},
        {"Printing failed: %1", "인쇄하지 못했습니다: %1"},
    };
    return words;
}

class BookWords : public QTranslator {
  public:
    using QTranslator::QTranslator;
    // No file is loaded into this translator, so the base class would report it as empty.
    bool isEmpty() const override { return false; }
    // Only the platform's own words: the toolkit's go by its translations.
    QString translate(const char* context, const char* source, const char*, int) const override {
        // A null string means "not found": the toolkit then asks the next translator and in the
        // end shows the English source.
        if (qstrcmp(context, kWordsContext) != 0) return QString();
        const auto it = Korean().find(QString::fromUtf8(source));
        return it == Korean().end() ? QString() : it->second;
    }
};

// A translator takes itself out of the toolkit's application as it goes,
// with the context of the run that installed it.
struct Installed {
    bool done = false;
    std::unique_ptr<QTranslator> toolkit, book;
};

bool KoreanReader() {
    // The first entry is the preferred one, such as "ko-KR"; Korean further down the list does not
    // count.
    const QStringList languages = QLocale().uiLanguages();
    return !languages.isEmpty() && languages.first().startsWith("ko");
}

}  // namespace

void InstallTranslations() {
    auto* app = QCoreApplication::instance();
    if (!app) return;
    Installed& installed = TContext::Current().Share<Installed>();
    if (installed.done) return;
    // Set before loading, so a missing catalogue is not looked for again.
    installed.done = true;
    auto toolkit = std::make_unique<QTranslator>();
    if (toolkit->load(QLocale(), "qtbase", "_",
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(toolkit.get());
        // Installing does not take ownership; the record keeps the translator alive.
        installed.toolkit = std::move(toolkit);
    }
    if (KoreanReader()) {
        installed.book = std::make_unique<BookWords>();
        QCoreApplication::installTranslator(installed.book.get());
    }
}
