// SPDX-License-Identifier: MIT
#include "win_app.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QSettings>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "icon_file.h"
#include "qt_bridge.h"
#include "resources.h"

namespace {
// Drives the program's life around one registered application object and keeps the icons it has
// decoded. The CWinApp constructor stores the object in g_app, so one must exist before AfxWinMain
// runs, which otherwise returns 1. AfxWinMain calls InitApplication before QApplication exists,
// then settles arguments and name, and goes on to InitInstance and Run. LoadIcon fills a cache
// that is emptied when the QApplication goes away.
CWinApp* g_app = nullptr;
// Owns the derived name, because m_pszAppName is a bare pointer and must stay valid after
// AfxWinMain returns.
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
    // A later object may have replaced this one in g_app; its registration must survive.
    if (g_app == this)
        g_app = nullptr;
}

CWinApp* AfxGetApp()
{
    return g_app;
}

BOOL CWinApp::InitApplication()
{
    return TRUE;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::Run()
{
    const int code = QApplication::exec();
    // The event loop's code is the one returned; ExitInstance's value counts only on the paths
    // where Run is not entered.
    ExitInstance();
    return code;
}

int CWinApp::ExitInstance()
{
    return 0;
}

// The cache owns the icon, so callers must not delete the handle. A failed lookup is not cached
// and is tried again on the next call.
HICON CWinApp::LoadIcon(UINT nIDResource) const
{
    auto& icons = Icons();
    if (auto it = icons.find(nIDResource); it != icons.end())
        return it->second.get();
    const IconGroupResource* res = m_resources.findIcon ? m_resources.findIcon(nIDResource) : nullptr;
    if (res == nullptr)
        return nullptr;
    // Decoded here: the toolkit's reader would first load every image
    // plugin it has, a good part of the window's start-up.
    auto icon = std::make_unique<HICON__>();
    for (const IconImage& image : DecodeIconFile({res->data, res->size})) {
        QImage qimage(image.width, image.height, QImage::Format_ARGB32);
        // Pixels are copied row by row: in an image 16 wide, row 2 starts at element 32.
        for (int y = 0; y < image.height; ++y)
            std::memcpy(qimage.scanLine(y), &image.argb[static_cast<std::size_t>(y * image.width)],
                        static_cast<std::size_t>(image.width) * sizeof(std::uint32_t));
        icon->icon.addPixmap(QPixmap::fromImage(qimage));
    }
    // Pixmaps must not outlive the application object. An empty cache means the clean-up is not
    // registered yet, or has already run.
    if (icons.empty())
        qAddPostRoutine(&FreeIcons);
    return (icons[nIDResource] = std::move(icon)).get();
}

CString CWinApp::GetProfileString(const char* section, const char* key, const CString& fallback) const
{
    QSettings settings(QStringLiteral("Norvane"), QString::fromUtf8(m_pszAppName ? m_pszAppName : "norvane"));
    const QVariant v = settings.value(QString::fromUtf8(section) + QLatin1Char('/') + QString::fromUtf8(key));
    if (!v.isValid())
        return fallback;
    const QByteArray b = v.toByteArray();
    return CString(b.constData(), static_cast<std::size_t>(b.size()));
}

void CWinApp::WriteProfileString(const char* section, const char* key, const CString& value)
{
    QSettings settings(QStringLiteral("Norvane"), QString::fromUtf8(m_pszAppName ? m_pszAppName : "norvane"));
    settings.setValue(QString::fromUtf8(section) + QLatin1Char('/') + QString::fromUtf8(key),
                      QByteArray(value.GetString(), static_cast<qsizetype>(value.Size())));
}

void CWinApp::OnHelp()
{
    const QString product = QString::fromUtf8(m_pszProductName);
    QString text =
        QStringLiteral("<b>%1 %2</b>").arg(product.toHtmlEscaped(), QString::fromUtf8(m_pszVersion));
    for (const char* line : m_aboutLines)
        text += QStringLiteral("<p>%1</p>")
                    .arg(QString::fromUtf8(line).toHtmlEscaped().replace(QLatin1Char('\n'),
                                                                         QStringLiteral("<br>")));
    QWidget* over = QApplication::activeWindow();
    QMessageBox box(QMessageBox::Information, QStringLiteral("About %1").arg(product), text, QMessageBox::Ok,
                    over);
    box.setIconPixmap(over != nullptr ? over->windowIcon().pixmap(64, 64) : QPixmap());
    ui_detail::RunModalOver(box);
}

namespace {
std::vector<std::string> Arguments(int argc, char** argv)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return args;
}
} // namespace

int AfxWinMain(int argc, char** argv)
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return 1;
    app->m_arguments = Arguments(argc, argv);
    if (!app->InitApplication())
        return app->ExitInstance();
    QApplication application(argc, argv);
    app->m_arguments = Arguments(argc, argv); // the toolkit has taken its own
    if (app->m_pszAppName == nullptr) {
        // Only the last suffix goes: "/opt/my.tool.bin" gives "my.tool".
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
