#pragma once
// The editor's pages. Exactly one shows at a time; the five parameter pages move the
// same controls into their own places.

enum class EditorPage
{
    sound,
    movement,
    design,
    modEnv,
    effects,
    melodyLab,
    browser
};

inline constexpr int numEditorPages = 7;
