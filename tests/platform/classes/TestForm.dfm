object TestForm: TTestForm
  Caption = 'Built from the form file'
  Count = 3
  OnClick = ButtonClick
  Buddy = Panel1
  object Panel1: TWidget
    Caption = 'Panel'
    Color = clWhite
  end
end
