#pragma once

#include <QString>
#include <QWidget>

namespace Tessery {

// A star rating: five star places filled up to the rating (displayStars), or only the
// filled stars (hideStars); a rating of 0 may read "None" instead.
class StarRatingBadge : public QWidget {
    Q_OBJECT

public:
    enum class StarStyle {
        displayStars,
        hideStars,
    };
    enum class ZeroStarStyle {
        text,
        icons,
    };

    // What the badge draws: the word "None", or `places` stars of which the first
    // `filled` are filled. hideStars draws no star for a rating below 1.
    struct Layout {
        bool noneText = false;
        int places = 0;
        int filled = 0;
    };
    static Layout layout(int starRating, StarStyle style, ZeroStarStyle zeroStyle);

    StarRatingBadge(int starRating, StarStyle style, ZeroStarStyle zeroStyle, QWidget* parent = nullptr);

    const Layout& currentLayout() const { return m_layout; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int starSide() const;

    Layout m_layout;
};

} // namespace Tessery
