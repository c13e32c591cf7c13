#pragma once
// What the alert boxes ask of the tutorial step machine (Novice). The machine
// lives in the battle layer above this one, so it installs itself here when
// it is created and withdraws when it is purged; without it no tutorial step
// is active and the boxes report nothing.
//
// The installed object is not owned; the world reset withdraws it. Main
// thread only.
class AlertTutorial {
public:
    virtual ~AlertTutorial() = default;
    // Whether the tutorial stands exactly at (main step, single step).
    virtual bool isStep(int mainStep, int singleStep) = 0;
    // The player did what the step asked (a tutorial box was confirmed).
    virtual void nextSingleStep() = 0;
    // The Cancel button of a battle alert box was pressed.
    virtual void onAlertCancelled() = 0;
};

// Null withdraws the installed tutorial.
void setAlertTutorial(AlertTutorial* tutorial);
// Null when none is installed.
AlertTutorial* getAlertTutorial();
