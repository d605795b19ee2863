/*
 * Builds the tab pages one at a time: for each caption it gathers the table's button places for
 * that page, sorts them by left edge, and makes a button for each that runs its row on the window.
 * The buttons of all pages go into one list, page after page.
 */
#include "app/Toolbar.h"

#include "app/Commands.h"
#include "app/MainWindow.h"

#include <QFont>
#include <QIcon>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <utility>
#include <vector>

namespace toolbar {

QList<QToolButton *> buildToolbar(QTabWidget *tabs, MainWindow &window)
{
    using commands::Place;
    QList<QToolButton *> buttons;
    for (int page = 0; page < int(std::size(commands::ToolbarPageCaptions)); ++page) {
        const QString caption = QString::fromUtf8(commands::ToolbarPageCaptions[page]);
        // Has no parent until addTab below hands it to the tab widget.
        auto *pageWidget = new QWidget;
        pageWidget->setObjectName(QStringLiteral("ToolbarPage ") + caption);

        // Pointers into the command table, not copies; the buttons' click handlers go on using the
        // row pointers after this vector is gone.
        std::vector<std::pair<const Place *, const commands::Row *>> places;
        // The caption's index is compared with the place's page value, so ToolbarPageCaptions must
        // stay in the order of the ToolbarPage values.
        for (const commands::Row &row : commands::table())
            for (const Place &place : row.places)
                if (place.kind == Place::Kind::Button && int(place.page) == page)
                    places.emplace_back(&place, &row);
        // Table order need not be screen order. Sorting first makes the returned list run left to
        // right, and keyboard focus too, since Qt's default tab order follows creation.
        std::sort(places.begin(), places.end(), [](auto &a, auto &b) { return a.first->left < b.first->left; });

        for (const auto &[place, row] : places) {
            const QString hint = QString::fromUtf8(place->path);
            const QString face = QString::fromUtf8(place->look.face);
            auto *button = new QToolButton(pageWidget);
            button->setObjectName(commands::label(*place));
            button->setAutoRaise(true);
            button->setToolTip(hint);
            // A button without a hint is announced by its face, so a screen reader still has a
            // name for it.
            button->setAccessibleName(hint.isEmpty() ? face : hint);
            if (place->look.picture) {
                button->setIcon(QIcon(QStringLiteral(":/icons/") + QString::fromUtf8(place->look.picture)));
                // The 18 x 18 picture of 超连接 and the small 背景音乐 symbol stay small.
                button->setIconSize(place->look.smallPicture ? QSize(18, 18) : QSize(28, 28));
            } else {
                button->setText(face);
                QFont font(QString::fromUtf8(place->look.font));
                // Sized in pixels, so the face keeps its proportion to the fixed 32 x 32 button
                // whatever the screen's font resolution.
                font.setPixelSize(place->look.pixels);
                font.setBold(place->page != commands::ToolbarPage::Characters);
                font.setItalic(place->look.italic);
                button->setFont(font);
            }
            // Top 27 counts from the tab control's top edge, above the page.
            button->setGeometry(place->left, 27, 32, 32);
            // Copies the pointer itself, as the loop's row ends with this pass.
            QObject::connect(button, &QToolButton::clicked, &window, [row = row, &window] { row->run(window); });
            buttons << button;
        }
        tabs->addTab(pageWidget, caption);
    }
    return buttons;
}

} // namespace toolbar
