-- What the console's package needs beyond what wixl writes (see make_msi.py).
-- Only the properties an upgrade needs go to the installing service from a user's command
-- line: LOCALIP, ROOMPASSWORD, PRESENTERS and CONSOLEKEYFILE are left out on purpose, so that
-- a user without administrator rights cannot pass them to a repair. An administrator's
-- install, group policy and transforms still set them.
UPDATE `Property` SET `Value` = 'WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED' WHERE `Property` = 'SecureCustomProperties'
-- The room password is written only when given (or kept from the machine); its value never
-- goes into the installer's log.
UPDATE `Component` SET `Condition` = 'ROOMPASSWORD' WHERE `Component` = 'RoomPassword'
INSERT INTO `Property` (`Property`, `Value`) VALUES ('MsiHiddenProperties', 'ROOMPASSWORD;INSTALLED_ROOMPASSWORD')
-- The key's folder, %ProgramData%\ClumaDeck: the same rights as the agent's package gives it
-- (a PC may hold both): nothing inherited, every user reads, only the system and the
-- administrators change it, the agent's service account writes its state.
CREATE TABLE `MsiLockPermissionsEx` (`MsiLockPermissionsEx` CHAR(72) NOT NULL, `LockObject` CHAR(72) NOT NULL, `Table` CHAR(32) NOT NULL, `SDDLText` LONGCHAR NOT NULL, `Condition` CHAR(255) PRIMARY KEY `MsiLockPermissionsEx`)
INSERT INTO `MsiLockPermissionsEx` (`MsiLockPermissionsEx`, `LockObject`, `Table`, `SDDLText`) VALUES ('KeyFolderAccess', 'KEYFOLDER', 'CreateFolder', 'D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1301bf;;;LS)(A;OICI;FRFX;;;BU)')
