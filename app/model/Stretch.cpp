/*
 * Holds the stretch catalogue as one constant list written out in code, with three instructions
 * and a symbol name for every entry.
 */
#include "app/model/Stretch.h"

namespace stelvane {

const QList<Stretch>& Stretch::catalog()
{
    // Built on the first call, which the language guards when threads race, and shared by later
    // calls, so the returned reference stays valid until the program's static objects are
    // destroyed. The entries are filled by position: id, title, seconds, instructions, symbol
    // name. Changing the field order in Stretch means changing every entry here; id and title have
    // the same type, so swapping those two would still compile and silently exchange their texts.
    static const QList<Stretch> stretches{
        {QStringLiteral("chin-tuck"), QStringLiteral("Chin tuck"), 30,
            {QStringLiteral("Sit tall and relax your shoulders."),
                QStringLiteral("Gently glide your chin straight back, like making a soft double chin."),
                QStringLiteral("Hold for a breath, release, and repeat slowly.")},
            QStringLiteral("person.crop.circle")},
        {QStringLiteral("shoulder-rolls"), QStringLiteral("Shoulder rolls"), 25,
            {QStringLiteral("Let your arms hang loose and easy."),
                QStringLiteral("Roll both shoulders up, back, and down in slow circles."),
                QStringLiteral("Reverse direction halfway through.")},
            QStringLiteral("figure.arms.open")},
        {QStringLiteral("horizon-gaze"), QStringLiteral("Look to the horizon"), 20,
            {QStringLiteral("Lift your eyes from the screen."),
                QStringLiteral("Find the farthest point you can see and rest your gaze there."),
                QStringLiteral("Take a few slow breaths before returning.")},
            QStringLiteral("eye")},
        {QStringLiteral("chest-opener"), QStringLiteral("Desk chest opener"), 35,
            {QStringLiteral("Sit or stand tall and clasp your hands behind you."),
                QStringLiteral("Gently draw your shoulder blades together to open the chest."),
                QStringLiteral("Breathe wide, then ease back to neutral.")},
            QStringLiteral("figure.stand")},
        {QStringLiteral("neck-release"), QStringLiteral("Easy neck release"), 40,
            {QStringLiteral("Drop one ear softly toward that shoulder."),
                QStringLiteral("Let the weight of your head do the work \u2014 no pulling."),
                QStringLiteral("Pause, return to center, then switch sides.")},
            QStringLiteral("figure.mind.and.body")},
    };
    return stretches;
}

} // namespace stelvane
