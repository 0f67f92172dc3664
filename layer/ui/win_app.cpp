#include "win_app.h"

#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QMessageBox>
#include <QPixmap>
#include <map>
#include <memory>
#include <string>

#include "qt_bridge.h"
#include "resources.h"
#include "version.h"

namespace {
CWinApp* g_app = nullptr;
std::string g_appName;

// Icons are shared resources of the module: loaded once, freed with the
// toolkit's application object.
std::map<UINT, std::unique_ptr<HICON__>>& Icons()
{
    static std::map<UINT, std::unique_ptr<HICON__>> icons;
    return icons;
}
void FreeIcons()
{
    Icons().clear();
}
} // namespace

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(const char* pszAppName) : m_pszAppName(pszAppName)
{
    g_app = this;
}

CWinApp::~CWinApp()
{
    if (g_app == this)
        g_app = nullptr;
}

CWinApp* AfxGetApp()
{
    return g_app;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::Run()
{
    const int code = QApplication::exec();
    ExitInstance();
    return code;
}

int CWinApp::ExitInstance()
{
    return 0;
}

HICON CWinApp::LoadIcon(UINT nIDResource) const
{
    auto& icons = Icons();
    if (auto it = icons.find(nIDResource); it != icons.end())
        return it->second.get();
    const IconGroupResource* res = FindIconResource(nIDResource);
    if (res == nullptr)
        return nullptr;
    QByteArray data(reinterpret_cast<const char*>(res->data), static_cast<qsizetype>(res->size));
    QBuffer buffer(&data);
    QImageReader reader(&buffer, "ico");
    auto icon = std::make_unique<HICON__>();
    for (int i = 0; i < reader.imageCount(); ++i) {
        reader.jumpToImage(i);
        const QImage image = reader.read();
        if (!image.isNull())
            icon->icon.addPixmap(QPixmap::fromImage(image));
    }
    if (icons.empty())
        qAddPostRoutine(&FreeIcons);
    return (icons[nIDResource] = std::move(icon)).get();
}

void CWinApp::OnHelp()
{
    QString text = QStringLiteral("<b>Norvane %1</b>").arg(QStringLiteral(NORVANE_VERSION_STRING));
    for (const auto& [key, value] : norvane::version::kStrings)
        if (std::string_view(key) == "FileDescription" || std::string_view(key) == "LegalCopyright")
            text += QStringLiteral("<p>%1</p>").arg(QString::fromUtf8(value).toHtmlEscaped());
    QMessageBox::about(QApplication::activeWindow(), QStringLiteral("About Norvane"), text);
}

int AfxWinMain(int argc, char** argv)
{
    QApplication application(argc, argv);
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return 1;
    if (app->m_pszAppName == nullptr) {
        g_appName =
            QFileInfo(QString::fromLocal8Bit(argc > 0 ? argv[0] : "")).completeBaseName().toStdString();
        app->m_pszAppName = g_appName.c_str();
    }
    QApplication::setApplicationName(QString::fromUtf8(app->m_pszAppName));
    QApplication::setApplicationVersion(QStringLiteral(NORVANE_VERSION_STRING));

    const int code = app->InitInstance() ? app->Run() : app->ExitInstance();
    // The main window's object is gone by now; forget it without touching it.
    app->m_pMainWnd = nullptr;
    return code;
}
