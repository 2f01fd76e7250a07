-- What the console's package needs beyond what wixl writes (see make_msi.py).
-- Only the properties an upgrade needs go to the installing service from a user's command
-- line: LOCALIP, ROOMPASSWORD, PRESENTERS and CONSOLEKEYFILE are left out on purpose, so that
-- a user without administrator rights cannot pass them to a repair. An administrator's
-- install, group policy and transforms still set them.
UPDATE `Property` SET `Value` = 'WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED' WHERE `Property` = 'SecureCustomProperties'
-- The room password is written only when given (or kept from the machine); its value never
-- goes into the installer's log, nor does an imported key.
UPDATE `Component` SET `Condition` = 'ROOMPASSWORD' WHERE `Component` = 'RoomPassword'
-- The show's group the same way: written only when given, kept by an upgrade without it.
UPDATE `Component` SET `Condition` = 'SHOWGROUP' WHERE `Component` = 'ShowGroup'
INSERT INTO `Property` (`Property`, `Value`) VALUES ('MsiHiddenProperties', 'ROOMPASSWORD;INSTALLED_ROOMPASSWORD;MakeConsoleKey')
-- An imported console key pair reaches the deferred action in its data (MakeConsoleKey):
-- hidden from the log as a property (above) and as the action's target (8192), so that no
-- log of the install shows the pair. wixl writes 3073: a function of the setup library (1),
-- deferred (1024), as the system (2048).
UPDATE `CustomAction` SET `Type` = 11265 WHERE `Action` = 'MakeConsoleKey' AND `Type` = 3073
-- The key's folder, %ProgramData%\ClumaDeck: the same rights as the agent's package gives it
-- (a PC may hold both): nothing inherited, every user reads, only the system and the
-- administrators change it, the agent's service account writes its state.
CREATE TABLE `MsiLockPermissionsEx` (`MsiLockPermissionsEx` CHAR(72) NOT NULL, `LockObject` CHAR(72) NOT NULL, `Table` CHAR(32) NOT NULL, `SDDLText` LONGCHAR NOT NULL, `Condition` CHAR(255) PRIMARY KEY `MsiLockPermissionsEx`)
INSERT INTO `MsiLockPermissionsEx` (`MsiLockPermissionsEx`, `LockObject`, `Table`, `SDDLText`) VALUES ('KeyFolderAccess', 'KEYFOLDER', 'CreateFolder', 'D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1301bf;;;LS)(A;OICI;FRFX;;;BU)')
-- The console's firewall rule, as the agent's package makes its own (see there): the
-- students' requests on 12341, from FIREWALLREMOTEIP on the networks of FIREWALLPROFILES; the old rule deleted first, the new one
-- added with no failure ignored, deleted again on rollback and on removal.
INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('DeleteConsoleFirewallRule', 3170, '$(var.SystemFolder)', '"[$(var.SystemFolder)]netsh.exe" advfirewall firewall delete rule name="ClumaDeck console"')
INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('UndoConsoleFirewallRule', 3426, '$(var.SystemFolder)', '"[$(var.SystemFolder)]netsh.exe" advfirewall firewall delete rule name="ClumaDeck console"')
INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('AddConsoleFirewallRule', 3106, '$(var.SystemFolder)', '"[$(var.SystemFolder)]netsh.exe" advfirewall firewall add rule name="ClumaDeck console" dir=in action=allow protocol=TCP localport=12341 remoteip=[FIREWALLREMOTEIP] program="[INSTALLDIR]ClumaDeck.exe" profile=[FIREWALLPROFILES] enable=yes')
INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('DeleteConsoleFirewallRule', 4030)
INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('UndoConsoleFirewallRule', 'NOT REMOVE~="ALL" AND FIREWALL<>"0"', 4035)
INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('AddConsoleFirewallRule', 'NOT REMOVE~="ALL" AND FIREWALL<>"0"', 4040)
