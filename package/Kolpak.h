// Kolpak: the Qt Designer plugin that puts the menu kit's two components on the widget-box group "Tamber".
#pragma once

#include <QObject>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>

#include <functional>
#include <memory>
#include <vector>

/// One component in the widget box; the plugin holds no behaviour of its own.
class TKolpakStavka final : public QDesignerCustomWidgetInterface {
public:
    /// designMode: made for the form designer, not for a form loaded at run time.
    using TFactory = std::function<QWidget*(QWidget* parent, bool designMode)>;
    TKolpakStavka(QString name, QString objectName, QString toolTip, TFactory factory);

    QString name() const override { return FName; }
    QString group() const override { return QStringLiteral("Tamber"); }
    QString toolTip() const override { return FToolTip; }
    QString whatsThis() const override { return FToolTip; }
    QString includeFile() const override { return QStringLiteral("MenuKitHost.h"); }
    QIcon icon() const override;
    bool isContainer() const override { return false; }
    // only the form designer initializes its plugins; a form loader at run time does not
    QWidget* createWidget(QWidget* parent) override { return FFactory(parent, FInitialized); }
    QString domXml() const override;
    bool isInitialized() const override { return FInitialized; }
    void initialize(QDesignerFormEditorInterface*) override { FInitialized = true; }

private:
    QString FName;
    QString FObjectName;
    QString FToolTip;
    TFactory FFactory;
    bool FInitialized = false;
};

/// The package: registers TPrecicaHost and TAutoMenuHost.
class TKolpak : public QObject, public QDesignerCustomWidgetCollectionInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetCollectionInterface")
    Q_INTERFACES(QDesignerCustomWidgetCollectionInterface)

public:
    explicit TKolpak(QObject* parent = nullptr);
    ~TKolpak() override;
    QList<QDesignerCustomWidgetInterface*> customWidgets() const override;

private:
    std::vector<std::unique_ptr<TKolpakStavka>> FStavke;
};
