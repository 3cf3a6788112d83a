object ControlsForm: TControlsForm
  Left = 100
  Top = 80
  BorderStyle = bsSingle
  Caption = 'Streamed form'
  ClientHeight = 200
  ClientWidth = 320
  Color = clBtnFace
  KeyPreview = True
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object TopPanel: TPanel
    Left = 0
    Top = 0
    Width = 320
    Height = 41
    Align = alTop
    BevelInner = bvLowered
    Caption = 'Top'
    TabOrder = 0
    object OkButton: TButton
      Left = 8
      Top = 8
      Width = 75
      Height = 25
      Caption = '&OK'
      Default = True
      ModalResult = 1
      TabOrder = 0
      OnClick = OkButtonClick
    end
    object CancelButton: TButton
      Left = 90
      Top = 8
      Width = 75
      Height = 25
      Cancel = True
      Caption = 'Cancel'
      ModalResult = 2
      TabOrder = 1
    end
  end
  object NameLabel: TLabel
    Left = 8
    Top = 60
    Width = 40
    Height = 13
    Caption = 'Name'
  end
  object Status: TStatusBar
    Left = 0
    Top = 181
    Width = 320
    Height = 19
    Panels = <
      item
        Text = 'Ready'
        Width = 100
      end
      item
        Style = psOwnerDraw
        Width = 50
      end>
  end
  object Choice: TRadioGroup
    Left = 8
    Top = 80
    Width = 150
    Height = 80
    Caption = 'Choice'
    ItemIndex = 1
    Items.Strings = (
      'One'
      'Two')
    TabOrder = 1
  end
  object Agree: TCheckBox
    Left = 170
    Top = 80
    Width = 97
    Height = 17
    Anchors = [akTop, akRight]
    Caption = 'Agree'
    State = cbChecked
    TabOrder = 2
  end
end
