object TestForm: TTestForm
  Caption = 'Built from the form file'
  Count = 3
  OnClick = ButtonClick
  Buddy = Panel1
  object Panel1: TWidget
    Caption = 'Café'
    Color = clWhite
  end
end
