object Chart1: TChart
  Title.Text.Strings = (
    'Trading Results')
  LeftAxis.Title.Caption = 'Pips Won (Profit)'
  ColorPaletteIndex = 6
  object resultSeries: TBarSeries
  end
  object ChartTool1: TGridBandTool
    Band1.Color = 15329769
    Band2.Color = clWhite
    AxisID = 2
  end
end
object Chart3: TChart
  Title.Text.Strings = (
    'Maximum Drawdown')
  LeftAxis.Title.Caption = 'Drawdown (Pips)'
  ColorPaletteIndex = 6
  object drawdownSeries: TBarSeries
  end
  object ChartTool1: TGridBandTool
    Band1.Color = 15329769
    Band2.Color = clWhite
    AxisID = 2
  end
end
object Chart2: TChart
  Title.Text.Strings = (
    'Equity Curve')
  LeftAxis.Title.Caption = 'Profit'
  ColorPaletteIndex = 6
  object equitySeries: TAreaSeries
    Marks.Angle = 90
    Marks.Callout.Length = 20
    Marks.Style = smsValue
    Marks.Visible = False
    ShowInLegend = False
    DrawArea = True
    Pointer.InflateMargins = True
    Pointer.Style = psRectangle
    Pointer.Visible = False
    XValues.Name = 'X'
    XValues.Order = loAscending
    YValues.Name = 'Y'
    YValues.Order = loNone
  end
  object ChartTool1: TGridBandTool
    Band1.Color = 15329769
    Band2.Color = clWhite
    AxisID = 2
  end
end
