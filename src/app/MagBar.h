// The tool bar: twenty tools and the two drop-down lists through which the user chooses the
// plot type and the current acquisition.
#pragma once

#include <QToolBar>
#include <vector>

#include "document/KelvorateDoc.h"

class QComboBox;

namespace kv {

class CMagBar : public QToolBar {
    Q_OBJECT
public:
    explicit CMagBar(QWidget* parent = nullptr);

    // The tools in their order on the bar.
    static const std::vector<int>& ToolIds();
    // The plot-type list's entries; entry i selects plot type i.
    static QStringList PlotTypeNames();

    void AddTool(QAction* action);
    // Adds the plot-type list (filled) and the acquisition list (empty) after the tools.
    void AddLists();

    QComboBox* PlotTypeList() const { return plotTypes_; }
    QComboBox* AcquisitionList() const { return acquisitions_; }

    // Shows the document's plot type and acquisitions; lists without an update stay as they are.
    void Refresh(const ToolbarLists& lists);
    void ClearAcquisitionList();
    void SetListsEnabled(bool enabled);

signals:
    // Escape in a list or its open drop-down: the keys belong to the plot again.
    void ListDismissed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QComboBox* MakeList(int id, const QString& toolTip);

    QFont listFont_;
    QComboBox* plotTypes_ = nullptr;
    QComboBox* acquisitions_ = nullptr;
};

}  // namespace kv
