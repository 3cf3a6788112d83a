object VisibleForm: TVisibleForm
  Left = 10
  Top = 10
  Width = 200
  Height = 100
  Caption = 'Shown when made'
  OnCreate = FormCreate
  OnShow = FormShow
  Visible = True
end
