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
    const IconGroupResource* res = m_resources.findIcon ? m_resources.findIcon(nIDResource) : nullptr;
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
    const QString product = QString::fromUtf8(m_pszProductName);
    QString text =
        QStringLiteral("<b>%1 %2</b>").arg(product.toHtmlEscaped(), QString::fromUtf8(m_pszVersion));
    for (const char* line : m_aboutLines)
        text += QStringLiteral("<p>%1</p>").arg(QString::fromUtf8(line).toHtmlEscaped());
    QMessageBox::about(QApplication::activeWindow(), QStringLiteral("About %1").arg(product), text);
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
    if (*app->m_pszVersion != '\0')
        QApplication::setApplicationVersion(QString::fromUtf8(app->m_pszVersion));

    const int code = app->InitInstance() ? app->Run() : app->ExitInstance();
    // The main window's object is gone by now; forget it without touching it.
    app->m_pMainWnd = nullptr;
    return code;
}
