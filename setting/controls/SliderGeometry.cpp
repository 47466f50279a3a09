// Slider geometry.
#include "setting/controls/SliderGeometry.h"

#include <algorithm>

namespace {

int Clamp(long long value, int low, int high)
{
    return static_cast<int>(std::min<long long>(std::max<long long>(value, low), high));
}

}  // namespace

POINT LevelSliderThumbPlace(const LevelSliderMetrics& s, int position, bool vertical)
{
    const int travel = s.height - s.thumbHeight + 1;
    int offset = 0;
    if (s.maximum > s.minimum && travel > 0) {
        const float step = static_cast<float>(travel) / static_cast<float>(s.maximum - s.minimum);
        const int inRange = Clamp(position, s.minimum, s.maximum);
        offset = static_cast<int>(static_cast<float>(inRange - s.minimum) * step);
    }
    return vertical ? POINT{0, offset} : POINT{offset, s.width - s.thumbWidth};
}

RECT LevelSliderThumbRect(const LevelSliderMetrics& s, int position, bool vertical)
{
    const POINT place = LevelSliderThumbPlace(s, position, vertical);
    return RECT{place.x, place.y, place.x + s.thumbWidth, place.y + s.thumbHeight};
}

int LevelSliderFillWidth(const LevelSliderMetrics& s, int position, int clientWidth)
{
    int along = 0;
    if (s.maximum > s.minimum) {
        const float factor = static_cast<float>(clientWidth - s.thumbWidth) / static_cast<float>(s.maximum - s.minimum);
        along = static_cast<int>(static_cast<float>(Clamp(position, s.minimum, s.maximum) - s.minimum) * factor);
    }
    return Clamp(static_cast<long long>(s.thumbWidth / 2) + along, 0, std::max(clientWidth, 0));
}

int LevelSliderValueAt(const LevelSliderMetrics& s, int y, float roundingAddend)
{
    const int travel = s.height - s.thumbHeight;
    if (s.maximum <= s.minimum || travel <= 0)
        return s.minimum;
    const int f = y - s.thumbHeight / 2;
    if (f > travel)
        return s.maximum;
    if (f < s.thumbHeight / 2)
        return s.minimum;
    const float q = static_cast<float>(f) / (static_cast<float>(travel) / static_cast<float>(s.maximum - s.minimum));
    if (q < 0)
        return s.minimum;
    return Clamp(static_cast<long long>(s.minimum) + static_cast<long long>(q + roundingAddend), s.minimum, s.maximum);
}

int MarkerFillWidth(const MarkerMetrics& m, int position)
{
    if (m.maximum <= m.minimum || m.width <= 0)
        return 0;
    const long long x = (static_cast<long long>(position) - m.minimum) * m.width / (m.maximum - m.minimum);
    return Clamp(x, 0, m.width);
}

int MarkerThumbLeft(const MarkerMetrics& m, int position, int halfWidth, int railWidth)
{
    const int x = MarkerFillWidth(m, position);
    const int centre = std::max(std::min(x, railWidth - halfWidth), halfWidth);
    return centre - halfWidth;
}

int MarkerDragValue(const MarkerMetrics& m, int x)
{
    if (m.maximum <= m.minimum || m.width <= 0)
        return m.minimum;
    const long long e = static_cast<long long>(m.maximum - m.minimum) * std::max(x, 0);
    return Clamp(m.minimum + e / m.width, m.minimum, m.maximum);
}

int MarkerReleaseValue(const MarkerMetrics& m, int x)
{
    if (m.maximum <= m.minimum || m.width <= 0)
        return m.minimum;
    const long long e = static_cast<long long>(m.maximum - m.minimum) * std::max(x, 0);
    long long value = m.minimum + e / m.width;
    if (value >= m.maximum - 1 && e % m.width >= m.width / 2)
        value = m.maximum;
    return Clamp(value, m.minimum, m.maximum);
}
