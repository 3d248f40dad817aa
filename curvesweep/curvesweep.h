// The Curve Sweep tool window: sweeps a quad tube along the selected mesh curve.
#pragma once

#include <QDockWidget>
#include <QVector>

#include <mudbox/mudbox.h>

#include "curvesweep/sweeppoints.h"
#include "curvesweep/tapering.h"

class Ui_CurveSweepForm;

class CurveSweep : public QDockWidget {
    Q_OBJECT

public:
    CurveSweep(QWidget* pParent, Qt::WindowFlags eFlags);
    ~CurveSweep() override;

    static CurveSweep* sCurveSweep;

    // "Sweep Curve": the selected mesh curve becomes a "SweepMesh" tube in the scene,
    // undoably. An error box and no change when the selection does not fit, the curve
    // holds values that are not finite, is too short to make a tube or too large for
    // float coordinates, or the tube would not fit the memory the machine can give.
    void sweepCurve();
    // The curve's sweep points in the form's distribution, radii 0.
    mudbox::Store<SweepPoint> getSweepPoints(const mudbox::MudboxCurve* pCurve);
    // The taper stops of the form's stop table.
    QVector<TaperStop> getTaperStops();
    // Sets every point's radius from the form's radius, stops and smoothing switch.
    void taperSweepPoints(mudbox::Store<SweepPoint>& aPoints);

    // Keep the form consistent while it is edited.
    void forceEvenSides();
    void toggleDivType();
    void toggleTaperGroup();
    void setDensityLabel();
    void toggleTaperStop_1();
    void toggleTaperStop_2();
    void toggleTaperStop_3();
    void toggleTaperStop_4();
    void toggleTaperStop_5();
    void toggleTaperStop_6();
    void toggleTaperStop_7();
    void toggleTaperStop_8();
    void toggleTaperStop_9();

private:
    // The form's distribution, and its density (0 for "Curve Points").
    SweepDistribution getDistribution() const;
    int getDensity() const;
    // Enables or disables stop row k (1..9) after its check box.
    void toggleTaperStop(int k);

    Ui_CurveSweepForm* ui;
};

// Opens the single CurveSweep window (built on first use), shows and raises it.
void showCurveSweep();
