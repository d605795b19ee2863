#pragma once
// "图片设置": an image element with a client-side image map (map tag, one area, end tag).
// Its browse button uses the main window's shared file dialog state.
#include "dialogs/DialogKit.h"

class QComboBox;
class QLineEdit;

namespace dialogs {

class ImageDialog : public InsertDialog {
    Q_OBJECT
public:
    explicit ImageDialog(const DialogContext &context, QWidget *parent = nullptr);
    // Four texts: the image element, the map tag, the area, the map end tag.
    QStringList insertions() const override;
    QList<QByteArray> attributeNames() const override;
    markup::AttributeValues attributeValues() const override;

protected:
    void fill(const markup::AttributeValues &values) override;

private:
    void browseSource();

    QLineEdit *m_source = nullptr;
    QLineEdit *m_width = nullptr;
    QLineEdit *m_height = nullptr;
    QComboBox *m_align = nullptr;
    QLineEdit *m_border = nullptr;
    QLineEdit *m_alt = nullptr;
    QLineEdit *m_map = nullptr;
};

} // namespace dialogs
